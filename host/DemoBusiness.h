#pragma once

#include <filesystem>
#include <string>

// Business for the pictures of windows that list what earlier operators
// did (the re-send windows list failed payments and re-send requests): a
// scripted-driver run of `script` (kvcounter --headless) against the demo
// server at `url`, with an installation of its own under `work`. Waits at
// most `timeoutSeconds`; std::runtime_error with the run's output when the
// script fails or does not end in time.
void RunDemoScript(const std::filesystem::path& kvcounter, const std::filesystem::path& script, const std::string& url,
                   const std::filesystem::path& work, int timeoutSeconds = 120);
