local parts = {}
for i = 1, 1000000 do parts[#parts + 1] = tostring(i % 10) end
local s = table.concat(parts)
local n = 0
for i = 1, #s do
  if string.byte(s, i) == 55 then n = n + 1 end
end
local t = {}
for i = 1, 100000 do t[#t + 1] = string.sub(s, i, i + 2) .. "," end
t = table.concat(t)
print(#s .. " " .. n .. " " .. #t .. " " .. (string.find(t, "0,", 1, true) or 0))
