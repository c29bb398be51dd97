#pragma once

// The release verifier's whole interface: JSON text in, JSON text out.
//
// Request: {"op": "manifest", "bytes": <Base64 offer body>, "now": <Unix seconds>}
//          {"op": "document", "bytes": <Base64 document>, "descriptor": {...}, "binding": {...}}
//          {"op": "link", "url": <text>}
// Response: {"ok":true,"value":...} or {"error":"<code>","ok":false}, compact,
// members sorted, NUL-terminated. Every input is answered; nothing is kept
// between calls, so calls may come from any thread.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Largest request examined; a longer one is refused without being read.
#define RELEASE_VERIFIER_MAX_REQUEST_BYTES 524288

// request: the request bytes (not necessarily NUL-terminated), read only during the call.
// Returns a new response text for release_verifier_free, or null when memory ran out.
char* release_verifier_call(const char* request, size_t length);  // NOLINT(readability-identifier-naming)

// Frees a response of release_verifier_call; null is ignored.
void release_verifier_free(char* response);  // NOLINT(readability-identifier-naming)

#ifdef __cplusplus
}
#endif
