ardour {
	["type"]    = "dsp",
	name        = "Glossolaria Test Notes",
	category    = "Utility",
	license     = "MIT",
	author      = "Glossolaria",
	description = [[Plays a short note every half second, rolling or not, exporting too.]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

local notes = { 60, 64, 67, 72 }
local period, held, position = 24000, 14400, 0

function dsp_init (rate)
	period = math.floor (rate / 2)
	held = math.floor (rate * 0.3)
end

-- Events are written in time order: each cycle's note-off comes before the next cycle's note-on.
function dsp_run (_, _, n_samples)
	local count = 0
	local function add (at, status, note, velocity)
		if at >= position and at < position + n_samples then
			count = count + 1
			midiout[count] = { time = at - position + 1, data = { status, note, velocity } }
		end
	end
	local start = position - position % period
	while start < position + n_samples do
		local note = notes[(start // period) % #notes + 1]
		add (start, 0x90, note, 30)
		add (start + held, 0x80, note, 0)
		start = start + period
	end
	position = position + n_samples
end
