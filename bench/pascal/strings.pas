program Strings;
uses SysUtils;
var s, t: string; i, n: Integer;
begin
  s := '';
  for i := 1 to 1000000 do
    s := s + IntToStr(i mod 10);
  n := 0;
  for i := 1 to Length(s) do
    if s[i] = '7' then n := n + 1;
  t := '';
  for i := 1 to 100000 do
    t := t + Copy(s, i, 3) + ',';
  WriteLn(IntToStr(Length(s)) + ' ' + IntToStr(n) + ' ' + IntToStr(Length(t)) + ' ' + IntToStr(Pos('0,', t)));
end.
