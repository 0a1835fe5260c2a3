-- Runs inside Ardour's GUI on its 100 ms timer and works through the steps below, one at a time,
-- on the GUI thread, as a person using Ardour's preset menus and its "Save" would:
--   { "wait", FILE }           until the caller creates FILE in @MARKERS@
--   { "load", LABEL, TAG }     loads a factory or user preset into the VST3, the call Ardour's
--                              preset menus end in; writes TAG.loading before, TAG.loaded after
--   { "save", LABEL }          saves the plug-in's state as a user preset (Ardour's own .vstpreset)
--   { "record", TAG }          one second after the step before: writes TAG.values (the values and
--                              latency Ardour holds) and saves the session as snapshot "check-TAG"
--   { "mark", FILE }           creates FILE for the caller
-- The caller judges the markers; a GUI thread that freezes writes no more of them.
local dir = "@MARKERS@"
local steps = @STEPS@
local at, ticks = 1, 0

local function exists (file)
	local f = io.open (dir .. "/" .. file, "r")
	if f then f:close () end
	return f ~= nil
end

local function mark (file, text)
	local f = io.open (dir .. "/" .. file, "w")
	f:write (text or "")
	f:close ()
end

local function insert ()
	return Session:route_by_name ("sine vst3"):nth_plugin (0):to_insert ()
end

local function held_values ()
	local a = insert ():to_automatable ()
	local values = ""
	for param in a:all_automatable_params ():iter () do
		local ac = a:automation_control (param, false)
		if not ac:isnil () then values = values .. string.format ("%s=%.6f\n", ac:name (), ac:get_value ()) end
	end
	return values .. string.format ("latency=%d\n", insert ():signal_latency ())
end

return function (signal, ref, ...)
	ticks = ticks + 1
	local step = steps[at]
	if step == nil then return end

	local kind = step[1]
	if kind == "wait" then
		if not exists (step[2]) then return end
	elseif kind == "load" then
		local plugin = insert ():plugin (0)
		local preset = plugin:preset_by_label (step[2])
		mark (step[3] .. ".loading")
		mark (step[3] .. ".loaded", tostring (preset ~= nil and plugin:load_preset (preset)))
	elseif kind == "save" then
		insert ():plugin (0):save_preset (step[2])
	elseif kind == "record" then
		if ticks < 10 then return end
		Session:save_state ("check-" .. step[2], false, false, false)
		mark (step[2] .. ".values", held_values ())
	elseif kind == "mark" then
		mark (step[2])
	end
	at, ticks = at + 1, 0
end
