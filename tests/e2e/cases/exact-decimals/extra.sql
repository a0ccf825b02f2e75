-- Accounts whose keys and amounts hold more digits than a double keeps,
-- beside ordinary ones; movements refer to an account by a reference of
-- 15 decimal places.
CREATE TABLE account (
  acct_key numeric(20,0) PRIMARY KEY,
  name     varchar(10) NOT NULL,
  ref      numeric(30,15) NOT NULL,
  balance  numeric(18,4) NOT NULL,
  rate     numeric(38,10) NOT NULL
);
INSERT INTO account VALUES (12345678901234567890, 'grande', 1.123456789012345, 12345678901234.5678, 1234567890123456.7800000000);
INSERT INTO account VALUES (12345678901234567891, 'vizinha', 1.123456789012346, -5.5, -98765432109.8765432109);
INSERT INTO account VALUES (100, 'comum', 2.5, 123456789012.345, 10000000000000000);
CREATE TABLE movement (
  ref    numeric(30,15) NOT NULL,
  amount numeric(38,10) NOT NULL
);
INSERT INTO movement VALUES (1.123456789012345, 0.0000000001);
INSERT INTO movement VALUES (1.123456789012346, 7777777777777777.5);
INSERT INTO movement VALUES (1.123456789012346, 2);
INSERT INTO movement VALUES (2.5, 3.25);
