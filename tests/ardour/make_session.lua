-- Run by ardour7-lua: makes a new 48 kHz session on the dummy backend with one MIDI track playing
-- the plugin with a factory preset, the tempo map set to the preset's tempo, and saves it.
-- Arguments: session folder, session name, plugin URI, preset URI, tempo (quarter notes a minute).
-- The last line it prints on success starts with "kelo-ardour: saved"; anything after that is
-- Ardour shutting down.
local folder, name, pluginUri, presetUri, tempo = arg[1], arg[2], arg[3], arg[4], tonumber(arg[5])
assert(folder and name and pluginUri and presetUri and tempo,
    "usage: FOLDER NAME PLUGIN PRESET TEMPO")

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(create_session(folder, name, 48000), "cannot create the session")
assert(Session:nominal_sample_rate() == 48000, "the session is not at 48 kHz")

-- The song's tempo, in 4/4 from the start: the plugin's pattern follows it while the song rolls.
local map = Temporal.TempoMap.fetch_writable()
map:set_tempo(Temporal.Tempo(tempo, tempo, 4), Temporal.timepos_t(0))
Temporal.TempoMap.update(map)

local instrument = ARDOUR.LuaAPI.new_plugin_info(pluginUri, ARDOUR.PluginType.LV2)
assert(not instrument:isnil(), "the plugin is not found on LV2_PATH: " .. pluginUri)
local midiIn = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereoOut = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local tracks = Session:new_midi_track(midiIn, stereoOut, true, instrument, nil, nil, 1, "Kelo VA",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "no MIDI track")
local insert = tracks:front():nth_plugin(0)
assert(not insert:isnil(), "the track has no instrument")
local plugin = insert:to_insert():plugin(0)
print("kelo-ardour: plugin " .. plugin:unique_id() .. " (" .. plugin:name() .. ")")

local preset = plugin:preset_by_uri(presetUri)
assert(preset and preset.valid, "the plugin offers no preset " .. presetUri)
assert(plugin:load_preset(preset), "the preset does not load: " .. presetUri)
print("kelo-ardour: preset '" .. plugin:last_preset().label .. "'")

assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
print("kelo-ardour: saved " .. folder .. "/" .. name .. ".ardour at " .. tempo .. " bpm")
close_session()
quit()
