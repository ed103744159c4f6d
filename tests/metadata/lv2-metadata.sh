#!/usr/bin/env bash
# What a packager checks in the LV2 bundle: our triples pass sord_validate against the LV2 schemas,
# the description is a sentence rather than the name again, and lilv reads the maintainer's e-mail
# as a mailto: address.
#   lv2-metadata.sh LV2_FOLDER URI
set -uo pipefail
folder=$1 uri=$2
bundle="$folder/Glossolaria.lv2"
failed=0

mapfile -t schemas < <(dpkg -L lv2-dev | grep '\.ttl$')
if ! sord_validate "${schemas[@]}" "$bundle"/*.ttl > validation.txt 2>&1; then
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

[[ $failed -eq 0 ]] && echo "LV2 metadata: valid triples, description '$description', e-mail $email"
exit $failed
