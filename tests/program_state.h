#pragma once
// A state as a host hands it to the plug-in, naming a program: the plug-in renames that program,
// makes it current and stores the state's values in it. The values differ from parameter to
// parameter and from program to program, each converted by the plug-in itself so that it lies in
// its range. And a bank as the plug-in hands it back, read as a bank file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "host/plugin.h"
#include "render/bankfile.h"
#include "sources/rz.stateformat.h"

inline std::vector<char> ProgramState(rzhost::Plugin& plugin, int program, const char* name) {
    double values[rzstate::kStateValues];
    for (int i = 0; i < rzstate::kStateValues; ++i)
        values[i] = plugin.controller()->normalizedParamToPlain(i, std::fmod(0.37 * (i + 1) + 0.11 * program, 1.0));
    std::vector<char> state;
    auto put = [&](const void* data, int size) {
        state.insert(state.end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
    };
    rzstate::WriteState(put, program, name, values);
    const int bypassed = 0;
    put(&bypassed, sizeof bypassed);
    return state;
}

inline rzrender::BankFile ReadBank(const std::vector<char>& image) {
    rzrender::BankFile bank;
    std::string error;
    EXPECT_TRUE(rzrender::readBankFile(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(), bank, error))
        << error;
    return bank;
}
