# Sourced by the scripts that run the LV2 build in jalv, after processes.sh: a 220 Hz tone and a
# state that loads it, saved as jalv saves one (the control ports' values and the plug-in's own
# state), and a JACK server of the script's own on the dummy backend.

# Writes $work/tone.wav and $work/state/state.ttl for the plug-in $uri, with $python.
write_tone_state() {
  mkdir -p "$work/state"
  "$python" "$here/tone.py" "$work/tone.wav" 220 48000
  local state_blob
  state_blob=$("$python" - "$work/tone.wav" <<'PY'
import struct, sys
xml = f'<Glossolaria SamplePitch="220" FrequencyResolution="176" LastSamplePath="{sys.argv[1]}" Reverse="0"/>'.encode()
blob = struct.pack('<II', 0x21324356, len(xml)) + xml + b'\0'
# JUCE's MemoryBlock base64: "<size>." then 6-bit groups, least significant bit first.
table = '.ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+'
bits = int.from_bytes(blob, 'little')
print(f'{len(blob)}.' + ''.join(table[(bits >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6)))
PY
)
  cat > "$work/state/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<> a pset:Preset ;
	lv2:appliesTo <$uri> ;
	lv2:port [
		lv2:symbol "SamplePitch" ;
		pset:value 220.0
	] , [
		lv2:symbol "FrequencyResolution" ;
		pset:value 176.0
	] , [
		lv2:symbol "Reverse" ;
		pset:value 0.0
	] ;
	state:state [
		<$uri:StateString> "$state_blob"
	] .
TTL
}

# Starts the server; other tests and a user's JACK stay untouched.
start_jack() {
  export JACK_DEFAULT_SERVER="glossolaria-$$"
  export JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
  pids+=($!)
  timeout 20 jack_wait -w > /dev/null
}
