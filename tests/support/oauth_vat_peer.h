/*
 * Runs a small Python HTTPS server as a child process on a free loopback port, and steers and
 * observes it through files in one folder. Start writes the script and a neutral mode, launches
 * the child and waits for its port. After that SetMode changes what the script's GET and POST
 * handlers read, and RequestLog returns what the handlers have written. Codes, tokens and
 * submitted returns live in the child's memory and are lost when it stops, while the files stay.
 * The suite helpers make the certificates before the peer starts, because the script loads them at
 * launch.
 */
#pragma once
// A loopback HTTPS peer for the OAuth and VAT tests: python3's HTTP server with a certificate of
// the test authority, playing the mail providers' authorisation and token endpoints and the tax
// authority's sign-in, token, obligations and returns endpoints. Its behaviour for the next
// requests is read from FOLDER/mode.json at every request ("hold_returns": seconds makes it answer
// a submitted return that much later); every request it receives is appended
// to FOLDER/requests.log as one JSON line (method, path, query, headers, form or body).

#include <string>

#include "tests/support/net_peers.h"
#include "tests/support/temp_folder.h"

// Authorising stores the PKCE challenge under one fixed code, so a later sign-in replaces an
// earlier challenge. The code travels as CODE%2F1%3D in the redirect and must come back decoding
// to CODE/1=. The token request pops it, so using it twice gives invalid_grant. A non-empty
// challenge must equal the unpadded base64url SHA-256 of the verifier; an empty one skips that
// check. Tokens are numbered from AT-1 and RT-1 and are recorded before the mode picks the reply,
// so even a "malformed" reply uses up a number. Returns are kept by periodKey, and a repeated key
// gets 403.
inline const char kLOAuthVatPeerScript[] = R"PY(
import base64, hashlib, json, os, ssl, sys, time, urllib.parse
from http.server import ThreadingHTTPServer, BaseHTTPRequestHandler
port, cert, key, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
state = {"codes": {}, "access": set(), "refresh": set(), "n": 0, "returns": {}}
def mode():
    try:
        with open(os.path.join(folder, "mode.json")) as f: return json.load(f)
    except Exception: return {}
class H(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def reply(self, status, body, ctype="application/json", extra=None):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        for k, v in (extra or {}).items(): self.send_header(k, v)
        self.end_headers(); self.wfile.write(data); self.close_connection = True
    def record(self, body):
        u = urllib.parse.urlsplit(self.path)
        entry = {"method": self.command, "path": u.path, "query": u.query, "headers": dict(self.headers.items()),
                 "raw_headers": [k + ": " + v for k, v in self.headers.items()], "body": body}
        with open(os.path.join(folder, "requests.log"), "a") as f: f.write(json.dumps(entry) + "\n")
        return u
    def issue(self, m):
        state["n"] += 1
        n = state["n"]
        a, r = "AT-%d" % n, "RT-%d" % n
        state["access"].add(a); state["refresh"].add(r)
        kind = m.get("token", "ok")
        if kind == "malformed": return self.reply(200, "{\"access_token\": \"AT-x\", ")
        if kind == "missing": return self.reply(200, json.dumps({"token_type": "bearer", "expires_in": 3600}))
        if kind == "revoked": return self.reply(400, json.dumps({"error": "invalid_grant", "error_description": "revoked"}))
        if kind == "429": return self.reply(429, json.dumps({"code": "MESSAGE_THROTTLED_OUT", "message": "throttled"}))
        if kind == "redirect": return self.reply(302, "", extra={"Location": "https://other.example/token"})
        body = {"access_token": a, "token_type": "bearer", "expires_in": m.get("expires_in", 3600), "scope": m.get("scope", "https://mail.google.com/")}
        if kind != "norefresh": body["refresh_token"] = r
        self.reply(200, json.dumps(body))
    def do_GET(self):
        u = self.record(None); q = dict(urllib.parse.parse_qsl(u.query)); m = mode()
        if u.path in ("/authorize", "/oauth/authorize"):
            state["codes"]["CODE/1="] = q.get("code_challenge", "")
            nxt = "/consent?" + urllib.parse.urlencode({"redirect_uri": q.get("redirect_uri", ""), "state": q.get("state", "")})
            page = ("<!DOCTYPE html><html><head><title>Sign in</title></head><body><form method='GET' action='/consent'>"
                    "<input type='hidden' name='redirect_uri' value='%s'><input type='hidden' name='state' value='%s'>"
                    "<button id='allow' type='submit'>Allow</button></form>"
                    "<script>document.getElementById('allow').click()</script></body></html>") % (
                    q.get("redirect_uri", ""), q.get("state", ""))
            return self.reply(200, page, "text/html")
        if u.path.endswith("/consent"):
            s = q.get("state", "")
            if m.get("consent") == "badstate": s = s + "x"
            if m.get("consent") == "deny": f = {"error": "access_denied", "error_description": "The user said no", "state": s}
            elif m.get("consent") == "nocode": f = {"state": s}
            else: f = {"code": "CODE/1=", "state": s}
            return self.reply(302, "", "text/plain", {"Location": q.get("redirect_uri", "") + "?" + urllib.parse.urlencode(f)})
        auth = self.headers.get("Authorization", "")
        if m.get("vat") == "429": return self.reply(429, json.dumps({"code": "MESSAGE_THROTTLED_OUT", "message": "The request for the API is throttled as you have exceeded your quota."}))
        if not auth.startswith("Bearer ") or auth[7:] not in state["access"]:
            return self.reply(401, json.dumps({"code": "INVALID_CREDENTIALS", "message": "Invalid Authentication information provided"}))
        parts = u.path.split("/")
        if len(parts) == 5 and parts[4] == "obligations":
            if m.get("obligations_body") is not None: return self.reply(200, m["obligations_body"])
            return self.reply(200, json.dumps({"obligations": m.get("obligations", [])}))
        if len(parts) == 6 and parts[4] == "returns":
            r = state["returns"].get(urllib.parse.unquote(parts[5]))
            if r is None: return self.reply(404, json.dumps({"code": "NOT_FOUND", "message": "The remote endpoint has indicated that no data can be found"}))
            r = dict(r); r.pop("finalised", None)
            return self.reply(200, json.dumps(r))
        self.reply(404, json.dumps({"code": "MATCHING_RESOURCE_NOT_FOUND", "message": "A resource with the name in the request can not be found in the API"}))
    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0")); raw = self.rfile.read(n).decode()
        u = self.record(raw); m = mode()
        if u.path in ("/token", "/oauth/token"):
            f = dict(urllib.parse.parse_qsl(raw, keep_blank_values=True))
            if f.get("grant_type") == "authorization_code":
                challenge = state["codes"].pop(f.get("code", ""), None)
                if challenge is None: return self.reply(400, json.dumps({"error": "invalid_grant"}))
                if challenge:
                    v = f.get("code_verifier", "").encode()
                    if base64.urlsafe_b64encode(hashlib.sha256(v).digest()).rstrip(b"=").decode() != challenge:
                        return self.reply(400, json.dumps({"error": "invalid_grant", "error_description": "PKCE"}))
            elif f.get("grant_type") == "refresh_token":
                if f.get("refresh_token") not in state["refresh"] and m.get("token", "ok") == "ok":
                    return self.reply(400, json.dumps({"error": "invalid_grant"}))
            else: return self.reply(400, json.dumps({"error": "unsupported_grant_type"}))
            if m.get("expire_access"): state["access"].clear()
            return self.issue(m)
        auth = self.headers.get("Authorization", "")
        if m.get("vat") == "429": return self.reply(429, json.dumps({"code": "MESSAGE_THROTTLED_OUT", "message": "throttled"}))
        if not auth.startswith("Bearer ") or auth[7:] not in state["access"]:
            return self.reply(401, json.dumps({"code": "INVALID_CREDENTIALS", "message": "Invalid Authentication information provided"}))
        parts = u.path.split("/")
        if len(parts) == 5 and parts[4] == "returns":
            if m.get("hold_returns"): time.sleep(float(m["hold_returns"]))  # a service that answers late
            try: body = json.loads(raw)
            except Exception: return self.reply(400, json.dumps({"code": "INVALID_REQUEST", "message": "Invalid request"}))
            if body.get("periodKey") in state["returns"]:
                return self.reply(403, json.dumps({"code": "DUPLICATE_SUBMISSION", "message": "The VAT return was already submitted for the given period."}))
            state["returns"][body.get("periodKey")] = body
            return self.reply(201, json.dumps({"processingDate": "2024-03-07T14:05:09.000Z", "formBundleNumber": "256660290587", "paymentIndicator": "BANK", "chargeRefNumber": "aCxFaNx0FZsCvyWF"}),
                              extra={"Receipt-ID": "2dd537bc-4244-4ebf-bac9-96321be13cdc", "Receipt-Timestamp": "2024-03-07T14:05:09.123Z", "X-CorrelationId": "5fht738957jfjf845jgjf855"})
        self.reply(404, json.dumps({"code": "MATCHING_RESOURCE_NOT_FOUND", "message": "not found"}))
    def do_DELETE(self):
        self.record(None)
        if self.path == "/_expire": state["access"].clear()
        if self.path == "/_revoke": state["refresh"].clear()
        self.reply(200, "{}")
httpd = ThreadingHTTPServer(("127.0.0.1", port), H)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); ctx.load_cert_chain(cert, key)
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
httpd.serve_forever()
)PY";

// Starts the peer with the certificate NAME.pem/NAME.key of the test authority in certs; its
// port is Port(). The address of the peer is "https://localhost:PORT".
class LTestOAuthVatPeer {
 public:
  // Call it once per object, since a second call would overwrite the pid of the running child. The
  // parent of folder must exist, because mkdir makes one level; a folder that is already there is
  // used as it is, and its old requests.log is kept and appended to.
  bool Start(const std::string& folder, const std::string& certs, const char* certName) {
    m_folder = folder;
    mkdir(folder.c_str(), 0700);
    LPeerWriteFile(folder + "/peer.py", kLOAuthVatPeerScript);
    // Clears a mode left in the folder by an earlier peer. The script treats an empty object, a
    // missing file and unreadable JSON alike: all settings take their defaults.
    LPeerWriteFile(folder + "/mode.json", "{}");
    // The port is probed and released here, and the child binds it itself, so the number has to be
    // passed on its command line.
    m_port = LTestFreePort();
    std::string c = certs + "/" + certName;
    // The arguments after the script path must keep the order in which the script reads sys.argv:
    // port, certificate, key, folder. Python's error output goes to peer.log; the usual line per
    // request does not, as the handler silences it.
    if (!m_process.Start({"/usr/bin/python3", folder + "/peer.py", std::to_string(m_port), c + ".pem",
                          certs + "/" + KeyName(certName) + ".key", folder},
                         folder + "/peer.log"))
      return false;
    // This proves that the port accepts TCP, without trying a TLS handshake. The script listens as
    // soon as its server object exists, before it loads the certificate, so a client that connects
    // at once may wait until serving begins. The probe sends no request and so adds nothing to
    // requests.log.
    return LTestWaitForPort(m_port, 10000);
  }
  uint16_t Port() const { return m_port; }
  std::string Base() const { return "https://localhost:" + std::to_string(m_port); }
  // Replaces the whole mode, so settings to be kept must be given again. With {"vat":"429"} the
  // obligations and returns paths answer 429 before the bearer token is looked at, while sign-in
  // and token requests work as before. With {"expire_access":true} a token request drops the older
  // access tokens first: AT-1 then gets 401 and the new AT-2 is accepted. Call it between
  // requests, as one that arrives during the write may see the defaults.
  void SetMode(const std::string& json) { LPeerWriteFile(m_folder + "/mode.json", json); }
  // The script logs a request before it answers, so a client that has its reply will find its line
  // here. A return delayed by hold_returns is also logged before the wait.
  std::string RequestLog() const {
    FILE* f = fopen((m_folder + "/requests.log").c_str(), "rb");
    // No file yet means that no request has been recorded, which reads as an empty log.
    if (!f) return "";
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
  }
  // Empties the file in place; the script reopens it in append mode for each entry, so the next
  // line becomes the first. The child's memory is untouched: tokens stay valid and a period
  // already submitted is still a duplicate.
  void ClearLog() { LPeerWriteFile(m_folder + "/requests.log", ""); }

 private:
  // Certificate and key share one stem, as LTestMakeCertificates writes them: "expired" gives
  // expired.pem and expired.key.
  static std::string KeyName(const char* certName) { return certName; }
  // Set by Start. SetMode, RequestLog and ClearLog build their paths from it, so they must not be
  // called earlier.
  std::string m_folder;
  uint16_t m_port = 0;
  // Its destructor stops the child, which is why this class needs none: SIGTERM first, then
  // SIGKILL after about a second.
  LTestPeerProcess m_process;
};

// Starts the peer for a test suite: test certificates in LTestHome()/<name>-certs (stored in
// *certs) and the peer in LTestHome()/<name>-peer (stored in *peer). False when either failed.
inline bool LTestStartOAuthVatPeer(const char* name, std::string* certs, LTestOAuthVatPeer** peer) {
  *certs = LTestHome() + "/" + name + "-certs";
  // Must come before the certificates are made, because neither the file writer nor openssl
  // creates the folder.
  mkdir(certs->c_str(), 0700);
  // On this failure *peer is left as the caller had it, so it should be null beforehand if the
  // stop helper is going to be called.
  if (!LTestMakeCertificates(*certs)) return false;
  *peer = new LTestOAuthVatPeer;
  // When this gives false, *peer still points to the new object, and the caller has to release it
  // with LTestStopOAuthVatPeer.
  return (*peer)->Start(LTestHome() + "/" + name + "-peer", *certs, "good");
}

// Deleting the peer ends its child. A null *peer is accepted, and since the pointer is reset a
// second call does nothing. The certificate and peer folders are left in place.
inline void LTestStopOAuthVatPeer(LTestOAuthVatPeer** peer) {
  delete *peer;
  *peer = nullptr;
}
