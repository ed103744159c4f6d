/*
 * Sends direct writes and ready-made payloads alike through exchangeValue, so the length limit and
 * the onValueChanged call sit in one place; reads copy from the ByteStore.
 */
#include "StringParameter.h"

namespace veldrin
{

StringParameter::StringParameter (const std::string& name, const std::string& initialText) : DataParameter (name), stringValue (initialText)
{
}

std::string StringParameter::getDisplayText() const
{
    return stringValue.read();
}

Parameter::ValueForm StringParameter::getValueForm() const
{
    return ValueForm::text;
}

std::string StringParameter::getBytes() const
{
    return stringValue.read();
}

void StringParameter::setValue (const void* data, size_t size)
{
    // exchangeValue hands an oversized buffer straight back, so what is disposed of here is either
    // the old text or the rejected new one.
    disposeValue (exchangeValue (ByteStore::makeBuffer (data, size)));
}

std::unique_ptr<std::string> StringParameter::exchangeValue (std::unique_ptr<std::string> payload)
{
    if (payload->size() > maxBytes)
        return payload;
    auto previous = stringValue.exchange (std::move (payload));
    onValueChanged();
    return previous;
}

void StringParameter::disposeValue (std::unique_ptr<std::string> previous)
{
    stringValue.dispose (std::move (previous));
}

} // namespace veldrin
