# Everything that identifies the plug-in to hosts, in one place.
set(GLOSSOLARIA_PRODUCT_NAME "Glossolaria")
set(GLOSSOLARIA_DESCRIPTION "Sample-based instrument: analyses one sample into sinusoidal partials and plays them from MIDI")
set(GLOSSOLARIA_COMPANY_NAME "Harrowgate Labs")
set(GLOSSOLARIA_COMPANY_WEBSITE "https://harrowgate-labs.example")
set(GLOSSOLARIA_COMPANY_EMAIL "support@harrowgate-labs.example")
set(GLOSSOLARIA_MANUFACTURER_CODE Hrwg)
set(GLOSSOLARIA_PLUGIN_CODE Qvtx)
set(GLOSSOLARIA_LV2_URI "https://harrowgate-labs.example/plugins/glossolaria")
