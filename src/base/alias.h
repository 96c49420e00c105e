// Exports a function or table of this file under a second name, at no cost.
#pragma once

#define TAV_ALIAS(second_name, original) extern "C" decltype(original) second_name __attribute__((alias(#original)))
