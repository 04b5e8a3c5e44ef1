#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace swctt {

// The options every command takes alike, each in one place.

/// --threads N: `what` runs on them ("threads of the runs").
void add_threads_option(CLI::App& app, std::optional<std::string>& threads,
                        const std::string& what);

/// --out PREFIX: the prefix of the files written, by default `fallback`
/// ("the deck") without its extension.
void add_prefix_option(CLI::App& app, std::string& prefix, const std::string& fallback);

/// `prefix`, or `path` without its extension when no --out was given.
std::string prefix_or_default(const std::string& prefix, const std::string& path);

/// --seed S, a whole number from 0 to 2^64 - 1; `help` says what it seeds.
void add_seed_option(CLI::App& app, std::uint64_t& seed, const std::string& help);

}  // namespace swctt
