# The net layer wraps OpenSSL 3 for TLS client sessions (net/tls_session.cpp) and the SHA-256 of
# files (net/file_digest.cpp).
find_package(OpenSSL 3 REQUIRED)
target_link_libraries(${name} PUBLIC OpenSSL::SSL OpenSSL::Crypto)
