local l = {}
for i = 1, 200000 do l[#l + 1] = "k" .. ((i * 7919) % 200000) .. "=" .. i end
table.sort(l, function(a, b) return a:lower() < b:lower() end)
local n = 0
for i = 1, #l do
  if string.sub(l[i], 1, 2) == "k1" then n = n + 1 end
end
local s = ""
for i = 1, #l do
  local name, value = string.match(l[i], "^([^=]*)=(.*)$")
  if name == "k12345" then s = value break end
end
print(#l .. " " .. n .. " " .. s .. " " .. l[1])
