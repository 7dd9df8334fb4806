-- Prints one machine-readable line at the end of a wrk run:
-- RESULT requests bytes seconds errors non2xx
done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("RESULT %d %d %.6f %d %d\n", summary.requests, summary.bytes,
                         summary.duration / 1e6, e.connect + e.read + e.write + e.timeout, e.status))
end
