#include "InstrumentParameters.h"

#include "parameters/BooleanParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"

InstrumentParameters::InstrumentParameters()
{
    enableDirectDispatch();
    add (new veldrin::FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0));
    add (new veldrin::FrequencyParameter ("Frequency Resolution", 30.0, 10000.0, 40.0));
    add (new veldrin::StringParameter ("Last Sample Path", ""));
    add (new veldrin::BooleanParameter ("Reverse"));
}
