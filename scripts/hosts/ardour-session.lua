-- Builds and reads the host check's Ardour session headlessly. Run by ardour7-lua (Dummy backend):
--   record  FOLDER                 create the session and record the test signals into its tracks
--   prepare FOLDER                 add Vexotune (VST3 and LV2), save a snapshot per render, then
--                                  the session
--   render  FOLDER SNAPSHOT OUTDIR export a snapshot's session range to OUTDIR/SNAPSHOT.wav
--   reopen  FOLDER                 load the saved session: its values, then a factory preset
--                                  chosen by the host
-- It prints "result KEY VALUE" lines for test-hosts.sh to judge.
local step, folder = arg[1], arg[2]
local name = "hosts"
local NoGroup = PBD.GroupControlDisposition.NoGroup
local formats = { "vst3", "lv2" }
local tracks = { "sine vst3", "sine lv2", "click ref", "click vst3", "click lv2" }

local function result (key, value) print ("result " .. key .. " " .. tostring (value)) end
local function wait (seconds) ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000)) end
local function save (snapshot) Session:save_state (snapshot, false, false, false, false, false) end

AudioEngine:set_backend ("None (Dummy)", "", "")

-- Vexotune's parameters as Ardour holds them: the VST3's as normalised values (0..1) named by
-- the plug-in's parameter names, the LV2's as LV2 properties in the plug-in's own units.
local vst3_names = { wheel = "Wheel", auto = "Automation", mode = "Pattern", steps = "Steps",
	mix = "Mix", grain = "Grain", lowLimit = "Low Limit", highLimit = "High Limit", glide = "Glide",
	division = "Step Length", output = "Output" }

local function control (proc, format, id)
	local a = proc:to_insert ():to_automatable ()
	for param in a:all_automatable_params ():iter () do
		local ac = a:automation_control (param, false)
		local n = ac:isnil () and "" or ac:name ()
		if (format == "vst3" and n == vst3_names[id]) or (format == "lv2" and n:match (":(%w+)$") == id) then
			return ac
		end
	end
	error ("no control " .. id .. " in the " .. format)
end

local function set (proc, format, values)
	for id, v in pairs (values) do control (proc, format, id):set_value (v, NoGroup) end
	wait (0.2)
end

local function report (label, proc, format, ids)
	for _, id in ipairs (ids) do
		result (label .. "." .. format .. "." .. id, string.format ("%.6f", control (proc, format, id):get_value ()))
	end
end

local function vexotune (track) return Session:route_by_name (track):nth_plugin (0) end

-- Only the named tracks sound: the first hard left, the second hard right; the others' faders go
-- down.
local function solo (left, right)
	for t in Session:get_tracks ():iter () do
		local n = t:name ()
		local on = (n == left or n == right)
		t:gain_control ():set_value (on and 1 or 0, NoGroup)
		if on then t:pan_azimuth_control ():set_value (n == left and 0 or 1, NoGroup) end
	end
end

local ids = { "wheel", "auto", "mode", "steps", "mix", "grain", "output" }
local preset_ids = { "lowLimit", "highLimit", "steps", "division", "glide", "grain", "mix" }
-- +7 st from the wheel alone (the step sequence off), all wet; the same at 0 st; all dry.
local fifth = { vst3 = { wheel = 31 / 48, auto = 0, mix = 1 }, lv2 = { wheel = 7, auto = 0, mix = 100 } }
local unison = { vst3 = { wheel = 0.5, auto = 0, mix = 1 }, lv2 = { wheel = 0, auto = 0, mix = 100 } }
local dry = { vst3 = { mix = 0 }, lv2 = { mix = 0 } }
-- The state to save and get back: none of these is a default, each one a value the plug-in
-- holds exactly (DOWN, 13 steps, -6 dB).
local stored = { vst3 = { mode = 0.5, steps = 12 / 31, output = 0.5 }, lv2 = { mode = 2, steps = 13, output = -6 } }

if step == "record" then
	assert (create_session (folder, name, 48000), "cannot create the session")
	-- Two generator buses (Lua scripts of ours) feed the tracks that record them.
	local function generator (label, script)
		local r = Session:new_audio_route (1, 1, nil, 1, label, ARDOUR.PresentationInfo.Flag.AudioBus,
			ARDOUR.PresentationInfo.max_order):front ()
		local p = ARDOUR.LuaAPI.new_luaproc (Session, script)
		assert (not p:isnil (), "no generator " .. script)
		r:add_processor_by_index (p, 0, nil, true)
		r:output ():disconnect_all (nil)
		return r
	end
	local sources = { sine = generator ("gen sine", "Vexotune Test Sine"),
		click = generator ("gen click", "Vexotune Test Click") }
	for _, n in ipairs (tracks) do
		local t = Session:new_audio_track (1, 2, nil, 1, n, ARDOUR.PresentationInfo.max_order,
			ARDOUR.TrackMode.Normal, true):front ()
		t:input ():disconnect_all (nil)
		sources[n:match ("^%a+")]:output ():audio (0):connect (t:input ():audio (0):name ())
		t:rec_enable_control ():set_value (1, NoGroup)
	end
	Session:maybe_enable_record (false)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	wait (3)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait (1)
	Session:disable_record (false, false)
	for _, r in pairs (sources) do r:set_active (false, nil) end
	for t in Session:get_tracks ():iter () do t:rec_enable_control ():set_value (0, NoGroup) end
	result ("recorded", Session:current_end_sample () - Session:current_start_sample ())
	save ("")

elseif step == "prepare" then
	assert (load_session (folder, name), "cannot load the session")
	for _, n in ipairs (tracks) do
		local format = n:match (" (%w+)$")
		if format ~= "ref" then
			local p = ARDOUR.LuaAPI.new_plugin (Session, "Vexotune",
				format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2, "")
			result ("loaded." .. n:gsub (" ", "-"), not p:isnil ())
			assert (not p:isnil (), "Ardour cannot load the " .. format)
			Session:route_by_name (n):add_processor_by_index (p, 0, nil, true)
		end
	end
	wait (1) -- news the plug-ins send after instantiation
	for _, format in ipairs (formats) do
		local p = vexotune ("sine " .. format)
		report ("initial", p, format, ids)
		result ("latency." .. format, p:to_insert ():signal_latency ())
		set (p, format, fifth[format])
		report ("fifth", p, format, ids)
		solo ("sine " .. format, nil)
		save ("pitch-" .. format)
	end
	-- The clicks through the plug-in (left) against the clicks without it (right), the plug-in in
	-- each state a user can leave it in.
	for _, format in ipairs (formats) do
		local p = vexotune ("click " .. format)
		local insert = p:to_insert ()
		solo ("click " .. format, "click ref")
		set (p, format, unison[format])
		save ("align-" .. format .. "-wet")
		set (p, format, dry[format])
		save ("align-" .. format .. "-dry")
		set (p, format, unison[format])
		insert:enable (false) -- the plug-in's own bypass: the VST3 bypass parameter, the LV2 enabled port
		wait (0.2)
		-- Still active: Ardour bypasses through the plug-in's port, it does not stop running it.
		result ("bypassed." .. format, (not insert:enabled ()) and p:active ())
		save ("align-" .. format .. "-bypass")
		insert:enable (true)
		p:deactivate () -- Ardour runs the plug-in no more
		wait (0.2)
		save ("align-" .. format .. "-deactivated")
		p:activate ()
	end
	for _, format in ipairs (formats) do
		local p = vexotune ("sine " .. format)
		set (p, format, stored[format])
		report ("saved", p, format, ids)
	end
	-- The session itself renders both fifths (VST3 left, LV2 right): after it is reopened, they show
	-- that the state came back, the LV2's too, whose values Ardour cannot read.
	solo ("sine vst3", "sine lv2")
	save ("")

elseif step == "render" then
	-- One export per process, a while after loading: Ardour 7.3's export corrupted its heap now
	-- and then when it started right after the session loaded (ardour7-export does that), or when
	-- Lua made several exports in one process.
	local snapshot, outdir = arg[3], arg[4]
	assert (load_session (folder, snapshot), "cannot load the snapshot " .. snapshot)
	wait (2)
	local e = Session:simple_export ()
	e:set_name (snapshot)
	e:set_folder (outdir)
	e:set_range (Session:current_start_sample (), Session:current_end_sample ())
	assert (e:set_preset ("b6c3e0f2-5a1d-4c7e-9f0a-7e6d2c1b4a90"), "no export preset")
	result ("rendered." .. snapshot, e:run_export ())

elseif step == "reopen" then
	assert (load_session (folder, name), "cannot load the session")
	wait (1)
	for _, format in ipairs (formats) do report ("reopened", vexotune ("sine " .. format), format, ids) end
	-- A factory preset chosen by the host: the call Ardour's preset menus make.
	for _, format in ipairs (formats) do
		local p = vexotune ("sine " .. format)
		local plug = p:to_insert ():plugin (0)
		local preset = plug:preset_by_label ("Robot Stairs")
		result ("preset-found." .. format, preset ~= nil)
		if preset then
			result ("preset-loaded." .. format, plug:load_preset (preset))
			wait (1)
			report ("preset", p, format, preset_ids)
		end
	end
end
close_session ()
print ("done " .. step)
