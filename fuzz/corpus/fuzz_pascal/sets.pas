program S;
type TDay = (Mon, Tue, Wed, Thu, Fri); TDays = set of TDay;
var d: TDay; w: TDays; c: Char; l: TStringList; n: Integer;
begin
  w := [Mon..Wed] + [Fri] - [Tue];
  for d := Mon to Fri do if d in w then Inc(n);
  for c := 'a' to 'z' do if c in ['a', 'e', 'i', 'o', 'u'] then Inc(n, 2);
  l := TStringList.Create;
  with l do begin Sorted := True; Duplicates := dupIgnore; CommaText := 'b,a,"c d",a'; end;
  if l.Find('b', n) then WriteLn(l.Values['x'] + l.Names[0] + IntToStr(n));
  l.Free;
end.
