# Everything that identifies the plug-in to hosts, in one place.
set(GLOSSOLARIA_PRODUCT_NAME "Glossolaria")
set(GLOSSOLARIA_COMPANY_NAME "Harrowgate Labs")
set(GLOSSOLARIA_COMPANY_WEBSITE "https://harrowgate-labs.example")
set(GLOSSOLARIA_COMPANY_EMAIL "support@harrowgate-labs.example")
set(GLOSSOLARIA_MANUFACTURER_CODE Hrwg)
set(GLOSSOLARIA_PLUGIN_CODE Qvtx)
set(GLOSSOLARIA_LV2_URI "https://harrowgate-labs.example/plugins/glossolaria")
set(GLOSSOLARIA_DESCRIPTION "Sample resynthesis instrument. Free software: GNU GPL version 3 or later.")
