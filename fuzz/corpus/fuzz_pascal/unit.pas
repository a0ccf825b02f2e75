unit U; interface function F(const A: Integer; out B: string): Boolean; implementation
label L;
function F(const A: Integer; out B: string): Boolean; var i: Int64; begin for i := A downto 0 do if i mod 2 = 0 then Continue else Break; goto_x: B := Copy('abc', 1, A); Result := B <> ''; end;
initialization F(1, B); end.
