-- The sample database that scripts/run registers as "Kestrel Sample".
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    last_name VARCHAR(40) NOT NULL,
    first_name VARCHAR(40) NOT NULL,
    city VARCHAR(40),
    country VARCHAR(40),
    email VARCHAR(80)
);
CREATE UNIQUE INDEX ix_customers_name ON customers (last_name, first_name);
CREATE INDEX ix_customers_city ON customers (city);

CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    name VARCHAR(60) NOT NULL,
    price DECIMAL(10,2),
    stock INTEGER,
    description TEXT
);

CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers (id),
    ordered DATE,
    status CHAR(10)
);
CREATE INDEX ix_orders_customer ON orders (customer_id);

CREATE TABLE order_items (
    order_id INTEGER NOT NULL REFERENCES orders (id),
    product_id INTEGER NOT NULL REFERENCES products (id),
    qty INTEGER NOT NULL,
    price DECIMAL(10,2),
    PRIMARY KEY (order_id, product_id)
);

-- 120 customers from a mix of names, some outside ASCII; some gave no city or
-- no e-mail address (NULL).
WITH RECURSIVE
  last(i, v) AS (VALUES (0,'Müller'),(1,'Smith'),(2,'García'),(3,'Øster'),(4,'Kowalski'),
                        (5,'Dubois'),(6,'Nakamura'),(7,'Brown'),(8,'Jensen'),(9,'Rossi'),
                        (10,'Ødegård'),(11,'Lefèvre')),
  first(i, v) AS (VALUES (0,'Anna'),(1,'José'),(2,'Zoë'),(3,'Lars'),(4,'Chloé'),(5,'Piotr'),
                         (6,'Yuki'),(7,'Émile'),(8,'Maria'),(9,'Tomás')),
  city(i, v, c) AS (VALUES (0,'Berlin','Germany'),(1,'London','United Kingdom'),
                           (2,'Sevilla','Spain'),(3,'København','Denmark'),(4,'Kraków','Poland'),
                           (5,'Paris','France'),(6,'東京','Japan'),(7,'Zürich','Switzerland')),
  n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 119)
INSERT INTO customers (id, last_name, first_name, city, country, email)
SELECT x + 1, last.v, first.v, CASE WHEN x % 10 = 9 THEN NULL ELSE city.v END, city.c,
       CASE WHEN x % 7 = 3 THEN NULL ELSE lower(first.v) || '.' || (x + 1) || '@example.org' END
FROM n
JOIN last ON last.i = x % 12
JOIN first ON first.i = x / 12
JOIN city ON city.i = x % 8;

-- 40 products.
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 40)
INSERT INTO products (id, name, price, stock, description)
SELECT x,
       CASE x % 5 WHEN 0 THEN 'Wrench' WHEN 1 THEN 'Bolt' WHEN 2 THEN 'Hammer'
                  WHEN 3 THEN 'Screwdriver' ELSE 'Pliers' END || ' No. ' || x,
       round(1.5 + (x * 37 % 200) / 4.0, 2),
       x * 13 % 90,
       'Sturdy, tested tool ' || x || '. Größe ' || (x % 4 + 1) || ' — made to last.'
FROM n;

-- 300 orders spread over 2026.
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300)
INSERT INTO orders (id, customer_id, ordered, status)
SELECT x, (x * 7) % 120 + 1, date('2026-01-01', '+' || (x % 340) || ' days'),
       CASE x % 4 WHEN 0 THEN 'open' WHEN 1 THEN 'shipped' WHEN 2 THEN 'paid' ELSE 'closed' END
FROM n;

-- Two or three items per order.
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300),
     k(j) AS (VALUES (0),(1),(2))
INSERT INTO order_items (order_id, product_id, qty, price)
SELECT x, (x * 3 + j * 11) % 40 + 1, (x + j) % 5 + 1, round(2.0 + ((x + j) * 17 % 150) / 4.0, 2)
FROM n, k
WHERE j < 2 + x % 2;

CREATE VIEW customer_orders AS
SELECT c.last_name, c.first_name, o.id AS order_id, o.ordered, o.status
FROM customers c JOIN orders o ON o.customer_id = c.id;

COMMIT;
