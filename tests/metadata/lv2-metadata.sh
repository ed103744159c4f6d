#!/usr/bin/env bash
# What a packager checks in the LV2 bundle: our triples pass sord_validate against the LV2 schemas,
# the description is a sentence rather than the name again, lilv reads the maintainer's e-mail
# as a mailto: address, and hosts find the parameters as controls in their own units and the
# sample's path as a file.
#   lv2-metadata.sh LV2_FOLDER URI
set -uo pipefail
folder=$1 uri=$2
bundle="$folder/Glossolaria.lv2"
failed=0

mapfile -t schemas < <(dpkg -L lv2-dev | grep '\.ttl$')
sord_validate "${schemas[@]}" "$bundle"/*.ttl > validation.txt 2>&1
if ! grep -q '^Found 0 errors' validation.txt; then
    echo "sord_validate finds errors in our triples:"; cat validation.txt; failed=1
fi

description=$(sordi "$bundle/dsp.ttl" | sed -n 's|.*<http://usefulinc.com/ns/doap#description> "\(.*\)" \.$|\1|p')
if [[ $(wc -w <<< "$description") -lt 5 ]]; then
    echo "the description is not a sentence: '$description'"; failed=1
fi

email=$(LV2_PATH="$folder:/usr/lib/lv2" lv2info "$uri" 2>&1 | sed -n 's/^[[:space:]]*Author Email:[[:space:]]*//p')
if [[ ! $email =~ ^mailto:[^@/]+@[^@/]+$ ]]; then
    echo "lv2info reads the maintainer's e-mail as '$email', not as a mailto: address"; failed=1
fi

# The numbers are control ports, which every host shows and automates, with their real ranges; the
# path is a property of type atom:Path, which hosts offer as a file chooser and set through the
# worker. lilv's reading of the ports (lv2info) and the triples themselves (sordi) are checked.
LV2_PATH="$folder:/usr/lib/lv2" lv2info "$uri" > lv2info.txt 2>&1
sordi -i turtle "file://$(cd "$bundle" && pwd)/dsp.ttl" > dsp.nt 2> /dev/null
if ! /usr/bin/python3 - lv2info.txt dsp.nt "$uri" <<'PY'
import re, sys
info, triples, uri = open(sys.argv[1]).read(), open(sys.argv[2]).read(), sys.argv[3]
LV2, UNITS, PPROP = 'http://lv2plug.in/ns/lv2core#', 'http://lv2plug.in/ns/extensions/units#', 'http://lv2plug.in/ns/ext/port-props#'
ATOM, PATCH, RDFS = 'http://lv2plug.in/ns/ext/atom#', 'http://lv2plug.in/ns/ext/patch#', 'http://www.w3.org/2000/01/rdf-schema#'
WORK = 'http://lv2plug.in/ns/ext/worker#'
problems = []

ports = {}
for block in re.split(r'\n\s*Port \d+:\n', info)[1:]:
    fields, key = {}, None
    for line in block.splitlines():
        m = re.match(r'\s*(\w[\w ]*):\s+(.*)$', line)
        if m:
            key = m.group(1)
            fields.setdefault(key, []).append(m.group(2).strip())
        elif key and line.strip():
            fields[key].append(line.strip())
    ports[fields.get('Symbol', [''])[0]] = fields

statements = [tuple(re.findall(r'<[^>]*>|_:\S+|"[^"]*"', line)[:3]) for line in triples.splitlines()]
def objects(subject, predicate):
    return {o.strip('<>"') for s, p, o in statements if s.strip('<>') == subject and p == '<' + predicate + '>'}

def expect(what, actual, wanted):
    if actual != wanted:
        problems.append(f'{what}: {actual!r} instead of {wanted!r}')

# symbol: name, minimum, maximum, default, property, unit
wanted = {
    'SamplePitch': ('Sample Pitch', 50, 10000, 440, PPROP + 'logarithmic', UNITS + 'hz'),
    'FrequencyResolution': ('Frequency Resolution', 30, 10000, 40, PPROP + 'logarithmic', UNITS + 'hz'),
    'Reverse': ('Reverse', 0, 1, 0, LV2 + 'toggled', None),
}
for symbol, (name, low, high, default, prop, unit) in wanted.items():
    port = ports.get(symbol)
    if port is None:
        problems.append(f'no control port {symbol}')
        continue
    expect(f'{symbol} types', sorted(port.get('Type', [])), sorted([LV2 + 'ControlPort', LV2 + 'InputPort']))
    expect(f'{symbol} name', port.get('Name'), [name])
    for field, value in (('Minimum', low), ('Maximum', high), ('Default', default)):
        expect(f'{symbol} {field.lower()}', float(port.get(field, ['nan'])[0]), float(value))
    if prop not in port.get('Properties', []):
        problems.append(f'{symbol} lacks {prop}')
    subjects = {s for s, p, o in statements if p == '<' + LV2 + 'symbol>' and o == f'"{symbol}"'}
    units = {o for s in subjects for o in objects(s, UNITS + 'unit')}
    expect(f'{symbol} unit', units, {unit} if unit else set())

path = uri + ':LastSamplePath'
expect('writable properties', objects(uri, PATCH + 'writable'), {path})
expect('readable properties', objects(uri, PATCH + 'readable'), {path})
expect('path type', objects(path, RDFS + 'range'), {ATOM + 'Path'})
expect('path label', objects(path, RDFS + 'label'), {'Last Sample Path'})
if WORK + 'schedule' not in objects(uri, LV2 + 'optionalFeature') or WORK + 'interface' not in objects(uri, LV2 + 'extensionData'):
    problems.append('the path cannot be set: no worker')

print('\n'.join(problems) if problems else 'controls in Hz, Reverse a toggle, the path an atom:Path property')
sys.exit(1 if problems else 0)
PY
then
    failed=1
fi

[[ $failed -eq 0 ]] && echo "LV2 metadata: valid triples, description '$description', e-mail $email"
exit $failed
