"""A scripted UPnP gateway on 127.0.0.1 for the fault answers that a real router will not give:
answers SSDP searches on a UDP port and serves a description and SOAP answers on an HTTP port.

usage: upnp_router.py MODE READY_FILE LOG_FILE
Writes "UDP_PORT HTTP_PORT" to READY_FILE once both listen, and one line per event to LOG_FILE
("SEARCH", "GET /path", "SOAP Action").

Modes: ok (maps; external address 5.6.7.8), fault (AddPortMapping answers a SOAP fault), natoff
(NewNATEnabled 0), silent (never answers a search), elsewhere (LOCATION names 127.0.0.2),
garbage (answers searches and SOAP calls with noise), nolocation (answer without LOCATION),
v1 (only WANPPPConnection:1 in the description)."""
import http.server
import os
import socket
import sys
import threading

MODE, READY, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
lock = threading.Lock()


def log(line):
    with lock, open(LOG, 'a') as f:
        f.write(line + '\n')


SERVICE = 'WANPPPConnection:1' if MODE == 'v1' else 'WANIPConnection:1'
DESCRIPTION = ('<?xml version="1.0"?><root xmlns="urn:schemas-upnp-org:device-1-0"><device>'
               '<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType><serviceList>'
               '<service><serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>'
               '<controlURL>/ctl/L3F</controlURL></service>'
               '<service><serviceType>urn:schemas-upnp-org:service:%s</serviceType>'
               '<controlURL>/ctl/IPConn</controlURL></service></serviceList></device></root>' % SERVICE)


def envelope(action, inner):
    return ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">'
            '<s:Body><u:%sResponse xmlns:u="urn:schemas-upnp-org:service:%s">%s</u:%sResponse>'
            '</s:Body></s:Envelope>' % (action, SERVICE, inner, action))


FAULT = ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>'
         '<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>'
         '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0"><errorCode>718</errorCode>'
         '<errorDescription>ConflictInMappingEntry</errorDescription></UPnPError></detail></s:Fault>'
         '</s:Body></s:Envelope>')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def send(self, status, body):
        data = body.encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/xml; charset="utf-8"')
        self.send_header('Content-Length', str(len(data)))
        self.send_header('Connection', 'close')
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        log('GET ' + self.path)
        self.send(200, DESCRIPTION if self.path == '/rootDesc.xml' else '')

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length).decode(errors='replace')
        action = self.headers.get('SOAPAction', '').strip('"').split('#')[-1]
        log('SOAP ' + action + ' ' + body[body.find('<u:'):][:600])
        if MODE == 'garbage':
            self.send(200, '\x00\x01<<<>>>' * 10)
        elif action == 'GetConnectionTypeInfo':
            self.send(200, envelope(action, '<NewConnectionType>IP_Routed</NewConnectionType>'
                                    '<NewPossibleConnectionTypes>IP_Routed</NewPossibleConnectionTypes>'))
        elif action == 'GetNATRSIPStatus':
            nat = '0' if MODE == 'natoff' else '1'
            self.send(200, envelope(action, '<NewRSIPAvailable>0</NewRSIPAvailable><NewNATEnabled>%s</NewNATEnabled>' % nat))
        elif action == 'GetExternalIPAddress':
            self.send(200, envelope(action, '<NewExternalIPAddress>5.6.7.8</NewExternalIPAddress>'))
        elif action == 'AddPortMapping' and MODE == 'fault':
            self.send(500, FAULT)
        elif action in ('AddPortMapping', 'DeletePortMapping'):
            self.send(200, envelope(action, ''))
        else:
            self.send(500, FAULT)


httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(('127.0.0.1', 0))
http_port = httpd.server_address[1]


def ssdp():
    while True:
        data, peer = udp.recvfrom(8192)
        if not data.startswith(b'M-SEARCH'):
            continue
        log('SEARCH')
        if MODE == 'silent':
            continue
        host = '127.0.0.2' if MODE == 'elsewhere' else '127.0.0.1'
        if MODE == 'garbage':
            answer = b'\xff\xfe LOCATION: \x00\r\n' * 20
        elif MODE == 'nolocation':
            answer = b'HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n'
        else:
            answer = ('HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\n'
                      'ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n'
                      'location: http://%s:%d/rootDesc.xml\r\n\r\n' % (host, http_port)).encode()
        udp.sendto(answer, peer)


threading.Thread(target=ssdp, daemon=True).start()
with open(READY + '.tmp', 'w') as f:
    f.write('%d %d\n' % (udp.getsockname()[1], http_port))
os.rename(READY + '.tmp', READY)
httpd.serve_forever()
