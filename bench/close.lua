-- A new connection for every request: the request asks the server to close,
-- so wrk connects again for the next one. Reports like report.lua.
wrk.headers["Connection"] = "close"
local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
dofile(here .. "report.lua")
