-- "create" puts Zibilo behind a test tone on a mono and on a stereo track, and saves the project. "reopen" loads it.
-- Both check the parameters and measure what comes out.

local step = os.getenv ("STEP")
local project = os.getenv ("HOME") .. "/project"
local track_names = { "Mono", "Stereo" }

-- Normalised. The detector reads the tone's peak, 20 dB over the threshold, and a ratio of 4 takes off 15 dB.
local settings = {
    { "Processing", 0.5 }, { "Knee", 0.75 }, { "Intensity", 1 / 3 }, { "Bypass", 0 }, { "Frequency Lo", 0.25 },
    { "Frequency Hi", 1 }, { "Output", 1 / 3 }, { "Stereo Link", 0.5 }, { "Stereo Mode", 0 }, { "Quality", 0.25 },
    { "Audition", 0 }, { "Hicut", 1 }, { "Saturation", 0 }, { "Mix", 1 }, { "Attack", 0 }, { "Release", 1 },
    { "Lookahead", 1 }, { "Meter" }, { "Filter Saturation", 1 }
}

local function report (...) print (step .. ": " .. string.format (...)) end

local function await (what, condition)
    for _ = 1, 2000 do
        if condition () then return end
        ARDOUR.LuaAPI.usleep (10000)
    end

    error ("gave up waiting for " .. what)
end

local function create_track (name, channels)
    local track = Session:new_audio_track (channels, channels, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true):front ()
    local zibilo = ARDOUR.LuaAPI.new_plugin (Session, "Zibilo", ARDOUR.PluginType.VST3, "")
    assert (not zibilo:isnil (), "Ardour has not found the plug-in")

    -- As for a track made in Ardour's window: a mono track stays mono, whatever a plug-in offers.
    track:set_strict_io (true)

    assert (track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Test tone"), 0, nil, true) == 0)
    assert (track:add_processor_by_index (zibilo, 1, nil, true) == 0)
    assert (track:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Test level"), 2, nil, true) == 0)

    for index, setting in ipairs (settings) do
        if setting[2] then assert (ARDOUR.LuaAPI.set_processor_param (zibilo, index - 1, setting[2]), setting[1]) end
    end
end

local function check_parameters (zibilo)
    for index, setting in ipairs (settings) do
        local name, expected = table.unpack (setting)
        assert (zibilo:to_insert ():plugin (0):parameter_label (index - 1) == name, "no parameter " .. name)

        await (name, function ()
            return not expected or math.abs (ARDOUR.LuaAPI.get_processor_param (zibilo, index - 1) - expected) < 1e-6
        end)
    end
end

local function check_level (track, hz, expected_db)
    local function level (port) return 20 * math.log (ARDOUR.LuaAPI.get_processor_param (track:nth_plugin (2), port), 10) end

    ARDOUR.LuaAPI.set_processor_param (track:nth_plugin (0), 0, hz)

    -- The level has to stay there, not just pass by.
    local hits = 0

    await (string.format ("%g dB at %d Hz", expected_db, hz), function ()
        local is_there = math.abs (level (0) - expected_db) < 0.2 and math.abs (level (1) - expected_db) < 0.2
        hits = is_there and hits + 1 or 0
        return hits == 30
    end)

    report ("%s track, %d Hz in at -10.0 dB, out at %.1f dB", track:name (), hz, level (0))
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if step == "create" then
    create_session (project, "project", 48000)

    for channels, name in ipairs (track_names) do create_track (name, channels) end
else
    load_session (project, "project")
end

for channels, name in ipairs (track_names) do
    local track = Session:route_by_name (name)
    local zibilo = track:nth_plugin (1)

    assert (zibilo:output_streams ():n_audio () == channels)
    check_parameters (zibilo)
    check_level (track, 200, -10)
    check_level (track, 7001, -25)
    report ("%s track, %d parameters as set, latency %d", name, #settings, zibilo:to_insert ():signal_latency ())
end

assert (Session:save_state ("", false, false, false, false, false) == 0)
close_session ()
report ("passed")
