-- Runs inside Ardour's GUI on its timers: once the plug-in's editor is open (the caller writes
-- "editor-open" when it sees the window), loads the factory preset "Robot Stairs" into the VST3
-- the way Ardour's preset menus do, on the GUI thread. Markers in @MARKERS@ tell the caller how far
-- it got; a GUI thread that freezes writes no more of them.
local dir = "@MARKERS@"
local phase, since = "wait", 0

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

return function (signal, ref, ...)
	if phase == "wait" and exists ("editor-open") then
		local insert = Session:route_by_name ("sine vst3"):nth_plugin (0):to_insert ()
		local plugin = insert:plugin (0)
		local preset = plugin:preset_by_label ("Robot Stairs")
		mark ("loading")
		mark ("loaded", tostring (preset ~= nil and plugin:load_preset (preset)))
		phase, since = "loaded", os.time ()
	elseif phase == "loaded" and os.time () >= since + 3 then
		-- The GUI thread still runs its timers three seconds on: the run loop has delivered
		-- whatever the plug-in deferred. The values the host now holds, for the caller to judge.
		local a = Session:route_by_name ("sine vst3"):nth_plugin (0):to_insert ():to_automatable ()
		local values = ""
		for param in a:all_automatable_params ():iter () do
			local ac = a:automation_control (param, false)
			if not ac:isnil () then values = values .. string.format ("%s=%.6f\n", ac:name (), ac:get_value ()) end
		end
		mark ("alive", values)
		phase = "done"
	end
end
