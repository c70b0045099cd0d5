-- The interpreter benchmark's fib(30), for comparison (lua5.4 fib.lua).
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local start = os.clock()
local r = fib(30)
print(string.format("fib(30) = %d in %.1f ms", r, (os.clock() - start) * 1000))
