program Lists;
uses SysUtils, Classes;
var l: TStringList; i, n: Integer; s: string;
begin
  l := TStringList.Create;
  for i := 1 to 200000 do
    l.Add('k' + IntToStr((i * 7919) mod 200000) + '=' + IntToStr(i));
  l.Sort;
  n := 0;
  for i := 0 to l.Count - 1 do
    if Copy(l[i], 1, 2) = 'k1' then n := n + 1;
  s := l.Values['k12345'];
  WriteLn(IntToStr(l.Count) + ' ' + IntToStr(n) + ' ' + s + ' ' + l[0]);
  l.Free;
end.
