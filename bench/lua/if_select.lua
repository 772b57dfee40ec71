-- (7) An IF chain and a SELECT (here an if-elseif chain) on i mod 7, 1,000,000 times.
a, b, c, d, e = 0, 0, 0, 0, 0
local t0 = os.clock()
for i = 1, 1000000 do
  m = i % 7
  if m == 0 then
    a = a + 1
  elseif m < 3 then
    b = b + m
  elseif m >= 5 then
    c = c + 1
  else
    d = d + 1
  end
  if m == 1 then
    e = e + 1
  elseif m == 3 then
    e = e + 3
  elseif m == 5 then
    e = e - 2
  elseif m == 6 then
    e = e + m
  else
    e = e + 0.5
  end
end
total = a + b + c + d + e
print(string.format("if_select %.4f %.1f", os.clock() - t0, total))
