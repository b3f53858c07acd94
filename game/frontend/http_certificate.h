#pragma once
// The certificate bundle the HTTP client verifies the app server with: "cacert.pem" from the
// search paths when one is there, else the system's bundle.
void set_http_certificate_file();
