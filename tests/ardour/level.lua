ardour { ["type"] = "dsp", name = "Test level", description = "The last block's peak on the first and last channel" }

function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end

function dsp_params ()
    return { { ["type"] = "output", name = "First", min = 0, max = 1 }, { ["type"] = "output", name = "Last", min = 0, max = 1 } }
end

function dsp_run (inputs, _, length)
    CtrlPorts:array ()[1] = ARDOUR.DSP.compute_peak (inputs[1], length, 0)
    CtrlPorts:array ()[2] = ARDOUR.DSP.compute_peak (inputs[#inputs], length, 0)
end
