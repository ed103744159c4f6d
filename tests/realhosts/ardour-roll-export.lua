-- Two stages, chosen by STAGE. "create": a new session with TRACKS MIDI tracks, each with the note
-- generator of ardour-test-notes.lua feeding the plug-in (restored from the preset PRESET when
-- given), saved. "play": loads that session (which restores every instance), rolls, stops and
-- exports the mix into EXPORT_DIR.
-- Environment: STAGE, SESSION_DIR, PLUGIN_TYPE (LV2 or VST3), PRESET, TRACKS, EXPORT_DIR.
local rate = 48000
local ui = ARDOUR.TransportRequestSource.TRS_UI

local function create ()
  local tracks = tonumber (os.getenv ("TRACKS"))
  local pluginType = os.getenv ("PLUGIN_TYPE") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
  assert (create_session (os.getenv ("SESSION_DIR"), "glossolaria", rate), "cannot create a session")
  local audio, midi = ARDOUR.DataType ("audio"), ARDOUR.DataType ("midi")
  local added = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (audio, 2), true,
    ARDOUR.PluginInfo (), nil, nil, tracks, "flute", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  assert (added:size () == tracks, "cannot add the MIDI tracks")
  for track in added:iter () do
    local notes = ARDOUR.LuaAPI.new_luaproc (Session, "Glossolaria Test Notes")
    assert (not notes:isnil (), "Ardour cannot find the note generator")
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Glossolaria", pluginType, os.getenv ("PRESET") or "")
    assert (not plugin:isnil (), "Ardour cannot make the plug-in or load its preset")
    assert (track:add_processor_by_index (notes, 0, nil, true) == 0, "Ardour cannot add the note generator")
    assert (track:add_processor_by_index (plugin, 1, nil, true) == 0, "Ardour cannot add the plug-in to a track")
  end
  Session:save_state ("", false, false, false, false, false)
  print ("created a session with " .. tracks .. " instances")
end

local function play ()
  assert (load_session (os.getenv ("SESSION_DIR"), "glossolaria"), "cannot load the session")
  print ("loaded")
  Session:request_roll (ui)
  ARDOUR.LuaAPI.usleep (4000000)
  Session:request_stop (false, false, ui)
  for _ = 1, 100 do
    if not Session:transport_rolling () then break end
    ARDOUR.LuaAPI.usleep (50000)
  end
  assert (not Session:transport_rolling (), "the transport does not stop")
  print ("rolled and stopped")

  Session:goto_start (false)
  local export = Session:simple_export ()
  assert (export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
  export:set_folder (os.getenv ("EXPORT_DIR"))
  export:set_name ("mix")
  export:set_range (0, 6 * rate)
  assert (export:check_outputs (), "the master bus has no outputs")
  assert (export:run_export (), "the export failed")
  print ("exported")
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if os.getenv ("STAGE") == "create" then create () else play () end
-- Nothing may keep a session object once the session is gone.
collectgarbage ()
close_session ()
print ("closed")
