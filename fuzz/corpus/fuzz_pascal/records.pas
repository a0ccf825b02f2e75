program P;
type TPt = record X, Y: Integer; Name: string; end;
  TColor = (Red, Green, Blue);
var p: TPt; a: array of string; s: set of TColor; l: TStringList; v: Variant;
procedure Move(var Pt: TPt); begin with Pt do begin X := X + 1; Name := 'm'; end; end;
begin
  SetLength(a, 2); a[1] := 'x' + #13#10'y';
  s := [Red..Green]; if Blue in s then Exit;
  l := TStringList.Create;
  try l.CommaText := 'a=1,b=2'; WriteLn(l.Values['a']); l[0] := 'c'; except WriteLn(ExceptionParam); end;
  case p.X of 1..3, 5: Move(p); else v := Null; end;
  v := 7 / 2; p.X := 7 / 2; repeat Dec(p.X) until p.X < 0;
end.
