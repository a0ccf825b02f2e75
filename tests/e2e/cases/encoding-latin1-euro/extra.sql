-- Prices with the euro sign, which ISO-8859-1 does not have.
CREATE TABLE price (
  code  integer PRIMARY KEY,
  label varchar(30) NOT NULL
);
INSERT INTO price VALUES (1, 'Café 2 €');
INSERT INTO price VALUES (2, 'Pão');
INSERT INTO price VALUES (3, 'Açúcar 1,5 €');
