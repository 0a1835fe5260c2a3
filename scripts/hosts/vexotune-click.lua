ardour {
	["type"]    = "dsp",
	name        = "Vexotune Test Click",
	category    = "Utility",
	license     = "MIT",
	author      = "Vexotune",
	description = [[One full-scale sample every 12000 samples: the alignment check's source.]]
}

function dsp_ioconfig ()
	return { { audio_in = 1, audio_out = 1 } }
end

local counter = 0

function dsp_run (ins, outs, n_samples)
	local out = {}
	for s = 1, n_samples do
		out[s] = (counter == 0) and 0.9 or 0
		counter = (counter + 1) % 12000
	end
	outs[1]:set_table (out, n_samples)
end
