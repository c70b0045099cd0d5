-- The interpreter benchmark's 10^6-element array fill and sum.
local start = os.clock()
local a, i = {}, 0
repeat
  a[i] = i
  i = i + 1
until not (i < 1000000)
local s = 0.0
i = 0
repeat
  s = s + a[i]
  i = i + 1
until not (i < 1000000)
print(string.format("sum = %.0f in %.1f ms", s, (os.clock() - start) * 1000))
