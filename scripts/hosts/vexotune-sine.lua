ardour {
	["type"]    = "dsp",
	name        = "Vexotune Test Sine",
	category    = "Utility",
	license     = "MIT",
	author      = "Vexotune",
	description = [[A 440 Hz sine at -6 dBFS, phase-continuous from instantiation: the pitch check's source.]]
}

function dsp_ioconfig ()
	return { { audio_in = 1, audio_out = 1 } }
end

local phase = 0
local step = 0

function dsp_init (rate)
	step = 2 * math.pi * 440 / rate
end

function dsp_run (ins, outs, n_samples)
	local out = {}
	for s = 1, n_samples do
		out[s] = 0.5 * math.sin (phase)
		phase = phase + step
		if phase > 2 * math.pi then phase = phase - 2 * math.pi end
	end
	outs[1]:set_table (out, n_samples)
end
