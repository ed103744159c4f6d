#pragma once

#include <functional>

/** Runs the message loop on this (the message) thread until condition holds; false on time-out. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000);

/** Runs the message loop for the given time. */
void pumpFor (int milliseconds);
