-- The LV2 build in a session on the "None (Dummy)" backend. With PHASE=create: a new session with
-- the plug-in on a MIDI track; lists the controls Ardour offers for the plug-in's parameters and
-- its properties, sets Sample Pitch to 300 Hz and saves. With PHASE=reopen: opens that session
-- again and lists the controls with the values Ardour restored.
AudioEngine:set_backend ("None (Dummy)", "", "")
local dir, name = os.getenv ("SESSION_DIR"), "glossolaria"
local plugin

if os.getenv ("PHASE") == "create" then
  assert (create_session (dir, name, 48000), "cannot create a session")
  local audio, midi = ARDOUR.DataType ("audio"), ARDOUR.DataType ("midi")
  local tracks = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (audio, 2), true,
    ARDOUR.PluginInfo (), nil, nil, 1, "synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  assert (tracks:size () == 1, "cannot add a MIDI track")
  plugin = ARDOUR.LuaAPI.new_plugin (Session, os.getenv ("URI"), ARDOUR.PluginType.LV2, "")
  assert (not plugin:isnil (), "Ardour cannot make the plug-in")
  assert (tracks:front ():add_processor_by_index (plugin, 0, nil, true) == 0, "Ardour cannot add the plug-in to the track")
else
  assert (load_session (dir, name), "cannot open the session again")
  plugin = Session:route_by_name ("synth"):nth_plugin (0)
  assert (not plugin:isnil (), "the reopened session has lost the plug-in")
end

local instance = plugin:to_insert ():plugin (0)
local controls = plugin:to_automatable ()
local pitch
for p in controls:all_automatable_params ():iter () do
  local control = controls:automation_control (p, false)
  local d = control:desc ()
  if p:type () == ARDOUR.AutomationType.PluginAutomation then
    if instance:parameter_is_input (p:id ()) then
      print (string.format ("control: %s | %g..%g | default %g | value %g%s%s", d.label, d.lower, d.upper, d.normal,
        control:get_value (), d.logarithmic and " | logarithmic" or "", d.toggled and " | toggle" or ""))
      if d.label == "Sample Pitch" then pitch = control end
    end
  else
    print ("property: " .. d.label)
  end
end

if os.getenv ("PHASE") == "create" and pitch then
  pitch:set_value (300, PBD.GroupControlDisposition.NoGroup)
  ARDOUR.LuaAPI.usleep (500000)
  assert (Session:save_state ("", false, false, false, false, false) == 0, "cannot save the session")
end
close_session ()
