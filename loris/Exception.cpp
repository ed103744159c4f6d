/*
 * Builds the message text of the library's exceptions. Derived constructors pass their category
 * prefix up the hierarchy, and the base constructor joins prefix, description and location into
 * the one string that what() returns.
 */
#include "Exception.h"

namespace Loris
{

Exception::Exception (const std::string& description, const std::string& where) : Exception ("", description, where)
{
}

// The trailing space separates the message from text added later by append, which puts in no
// separator itself.
Exception::Exception (const std::string& prefix, const std::string& description, const std::string& where)
    : message (prefix + description + where + " ")
{
}

Exception& Exception::append (const std::string& text)
{
    // Growing the string may move its buffer, so a pointer taken from what() before this call may
    // no longer hold.
    message += text;
    return *this;
}

AssertionFailure::AssertionFailure (const std::string& d, const std::string& w) : Exception ("Assertion failed -- ", d, w)
{
}

IndexOutOfBounds::IndexOutOfBounds (const std::string& d, const std::string& w) : Exception ("Index out of bounds -- ", d, w)
{
}

InvalidObject::InvalidObject (const std::string& d, const std::string& w) : Exception ("Invalid configuration or object -- ", d, w)
{
}

// The general prefix comes before the subclass's own, so an InvalidPartial message starts with
// "Invalid configuration or object -- Invalid Partial -- ".
InvalidObject::InvalidObject (const std::string& prefix, const std::string& d, const std::string& w)
    : Exception ("Invalid configuration or object -- " + prefix, d, w)
{
}

InvalidIterator::InvalidIterator (const std::string& d, const std::string& w) : InvalidObject ("Invalid Iterator -- ", d, w)
{
}

InvalidPartial::InvalidPartial (const std::string& d, const std::string& w) : InvalidObject ("Invalid Partial -- ", d, w)
{
}

InvalidArgument::InvalidArgument (const std::string& d, const std::string& w) : Exception ("Invalid Argument -- ", d, w)
{
}

RuntimeError::RuntimeError (const std::string& d, const std::string& w) : Exception ("Runtime Error -- ", d, w)
{
}

RuntimeError::RuntimeError (const std::string& prefix, const std::string& d, const std::string& w)
    : Exception ("Runtime Error -- " + prefix, d, w)
{
}

FileIOException::FileIOException (const std::string& d, const std::string& w) : RuntimeError ("File i/o error -- ", d, w)
{
}

std::string sourceLocation (const char* file, int line)
{
    return std::string (" ( ") + file + " line: " + std::to_string (line) + " )";
}

} // namespace Loris
