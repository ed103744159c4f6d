-- Adds the VST3 build to a MIDI track of a new session and prints the controls Ardour shows.
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (os.getenv ("SESSION_DIR"), "glossolaria", 48000), "cannot create a session")
local audio, midi = ARDOUR.DataType ("audio"), ARDOUR.DataType ("midi")
local tracks = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (audio, 2), true,
  ARDOUR.PluginInfo (), nil, nil, 1, "synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "cannot add a MIDI track")
local plugin = ARDOUR.LuaAPI.new_plugin (Session, "Glossolaria", ARDOUR.PluginType.VST3, "")
assert (not plugin:isnil (), "Ardour cannot make the plug-in")
assert (tracks:front ():add_processor_by_index (plugin, 0, nil, true) == 0, "Ardour cannot add the plug-in to the track")
local instance = plugin:to_insert ():plugin (0)
for i = 0, instance:parameter_count () - 1 do
  if instance:parameter_is_input (i) and instance:parameter_is_control (i) then
    print ("control: " .. instance:parameter_label (i))
  end
end
close_session ()
