program T;
var i, s: Integer; t: string;
function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;
begin
  s := 0;
  for i := 1 to 10 do s := s + i;
  WriteLn(IntToStr(s));
  t := 'a';
  t := t + 'b' + IntToStr(Fact(5));
  WriteLn(t);
end.
