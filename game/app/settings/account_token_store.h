#pragma once
// The signed-in account's token: the bearer credential for score submission. It is kept out of
// the settings file (which other tools read and which is easy to share by mistake) in a file of
// its own, readable by its owner only, in the writable folder. Nothing here logs the token.
#include <string>

namespace account_token_store {

// "account_token" in the writable folder.
std::string token_file_path();
// The empty text when there is no token or it cannot be read safely (logged).
std::string read_token();
// Writes the token atomically with mode 0600; the empty token removes the file. False on failure
// (logged; the previous token is then unchanged).
bool write_token(const std::string& token);

}  // namespace account_token_store
