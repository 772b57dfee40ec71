-- (6) Nested expressions with number functions of array elements: 1,000 passes over an array of
-- 1,000 numbers, each pass adding |sin(a[i])| * 3 + floor(a[i] * 2.5).
a = {}
for i = 1, 1000 do
  a[i] = i / 7
end
sum = 0
local t0 = os.clock()
for k = 1, 1000 do
  for i = 1, 1000 do
    sum = sum + math.abs(math.sin(a[i])) * 3 + math.floor(a[i] * 2.5)
  end
end
print(string.format("math_funcs %.4f %.3f", os.clock() - t0, sum))
