# The net layer wraps OpenSSL 3 for TLS client sessions (net/tls_session.cpp only).
find_package(OpenSSL 3 REQUIRED)
target_link_libraries(${name} PUBLIC OpenSSL::SSL OpenSSL::Crypto)
