/*
 * Defines the library's exception hierarchy and the macros that throw from it. InvalidIterator and
 * InvalidPartial derive from InvalidObject, and FileIOException from RuntimeError, so a handler
 * for the broader type also catches the narrower ones. The macros attach the file and line of the
 * throwing statement through sourceLocation.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace Loris
{

/** Base of every error the analysis library raises; what() is the full message. */
class Exception : public std::exception
{
public:
    Exception (const std::string& description, const std::string& where = "");
    // The pointer belongs to this object: it holds only while the exception lives and its message
    // is unchanged.
    const char* what() const noexcept override { return message.c_str(); }
    /** Appends text to the message with no separator. */
    Exception& append (const std::string& text);

protected:
    Exception (const std::string& prefix, const std::string& description, const std::string& where);

private:
    std::string message;
};

// LORIS_ASSERT throws this with the source text of the failed condition as its description.
class AssertionFailure : public Exception
{
public:
    AssertionFailure (const std::string& description, const std::string& where = "");
};

class IndexOutOfBounds : public Exception
{
public:
    IndexOutOfBounds (const std::string& description, const std::string& where = "");
};

class InvalidObject : public Exception
{
public:
    InvalidObject (const std::string& description, const std::string& where = "");

protected:
    // Lets a subclass put its own prefix after the one of this class.
    InvalidObject (const std::string& prefix, const std::string& description, const std::string& where);
};

class InvalidIterator : public InvalidObject
{
public:
    InvalidIterator (const std::string& description, const std::string& where = "");
};

// Partial throws this when a call needs a breakpoint and there is none.
class InvalidPartial : public InvalidObject
{
public:
    InvalidPartial (const std::string& description, const std::string& where = "");
};

class InvalidArgument : public Exception
{
public:
    InvalidArgument (const std::string& description, const std::string& where = "");
};

// Derives from Exception and not from std::runtime_error, so a handler for the standard type does
// not catch it.
class RuntimeError : public Exception
{
public:
    RuntimeError (const std::string& description, const std::string& where = "");

protected:
    RuntimeError (const std::string& prefix, const std::string& description, const std::string& where);
};

class FileIOException : public RuntimeError
{
public:
    FileIOException (const std::string& description, const std::string& where = "");
};

/** " ( file line: n )" as the library's throwing helpers write it. */
std::string sourceLocation (const char* file, int line);

} // namespace Loris

// A single throw expression without its semicolon, so it can be the whole body of an unbraced if.
#define LORIS_THROW(ExceptionType, description) throw ExceptionType ((description), ::Loris::sourceLocation (__FILE__, __LINE__))

// The do-while wrapper makes the macro one statement, so an else may follow it. The condition is
// evaluated once, and no build setting here turns it off.
#define LORIS_ASSERT(condition)                                                                                                            \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (! (condition))                                                                                                                 \
            LORIS_THROW (::Loris::AssertionFailure, #condition);                                                                           \
    } while (false)
