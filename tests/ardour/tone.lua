ardour { ["type"] = "dsp", name = "Test tone", description = "A sine at -10 dBFS" }

function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
function dsp_params () return { { ["type"] = "input", name = "Hz", min = 20, max = 20000, default = 7001 } } end

local rate, phase = 48000, 0

function dsp_init (sample_rate) rate = sample_rate end

function dsp_run (_, outputs, length)
    local step = 2 * math.pi * CtrlPorts:array ()[1] / rate

    for _, output in ipairs (outputs) do
        local samples = output:array ()

        for i = 1, length do
            samples[i] = 10 ^ (-10 / 20) * math.sin (phase + i * step)
        end
    end

    phase = (phase + length * step) % (2 * math.pi)
end
