-- Run by ardour7-lua: opens a saved session on the dummy backend and exports its master bus from
-- the song's start for a given number of frames, with the export preset given by its id (one the
-- test puts in Ardour's configuration folder: 32-bit float WAV at the session's rate).
-- Arguments: session folder, session name, export preset id, output folder, frames, preset label
-- the plugin should report after the session is restored.
-- The last line it prints on success starts with "kelo-ardour: exported"; anything after that is
-- Ardour shutting down.
local folder, name, exportPreset, output, frames, label =
    arg[1], arg[2], arg[3], arg[4], tonumber(arg[5]), arg[6]
assert(folder and name and exportPreset and output and frames and label,
    "usage: FOLDER NAME EXPORT-PRESET OUTPUT FRAMES LABEL")

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(load_session(folder, name), "cannot open the session")

-- The restored session still holds the plugin, and it still knows which preset it came from.
local tracks = {}
for track in Session:get_tracks():iter() do tracks[#tracks + 1] = track end
assert(#tracks == 1, "the session has " .. #tracks .. " tracks")
local insert = tracks[1]:nth_plugin(0)
assert(not insert:isnil(), "the restored track has no instrument")
local plugin = insert:to_insert():plugin(0)
local restored = plugin:last_preset()
print("kelo-ardour: restored plugin " .. plugin:unique_id() .. " with preset '"
    .. restored.label .. "'")
assert(restored.label == label, "the restored plugin reports preset '" .. restored.label .. "'")

local export = Session:simple_export()
assert(export:set_preset(exportPreset), "Ardour does not know the export preset " .. exportPreset)
export:set_folder(output)
export:set_range(0, frames)
assert(export:run_export(), "the export failed")
print("kelo-ardour: exported " .. frames .. " frames to " .. output)
close_session()
quit()
