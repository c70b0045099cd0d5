-- The interpreter benchmark's 10^7 float adds into a local.
local start = os.clock()
local s, i = 0.0, 0.0
repeat
  s = s + 1.5
  i = i + 1
until not (i < 10000000)
print(string.format("sum = %.1f in %.1f ms", s, (os.clock() - start) * 1000))
