#!/usr/bin/env python3
"""Reads a sharing bundle the way another program would, from the file format alone.

  open_bundle.py verify-signature BUNDLE WORKDIR
      Checks the manifest's Ed25519 signature with OpenSSL's command line.
  open_bundle.py open-envelope BUNDLE PRIVATE_EXCHANGE_KEY FINGERPRINT
      Opens an encrypted bundle as a recipient with Python's cryptography package, checks the
      sender's signature and every checksum, and prints what it found as JSON.
"""

import base64
import hashlib
import json
import os
import subprocess
import sys
import zipfile

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PublicKey
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

ED25519_SPKI_PREFIX = bytes.fromhex("302a300506032b6570032100")


def canonical(value):
    return json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode()


def verify_signature(bundle, workdir):
    with zipfile.ZipFile(bundle) as archive:
        manifest = json.loads(archive.read("manifest.json"))
    signature = base64.b64decode(manifest.pop("signature"), validate=True)
    public_key = base64.b64decode(manifest["author"]["publicKey"], validate=True)
    files = {"signed.bin": canonical(manifest), "signature.bin": signature,
             "key.der": ED25519_SPKI_PREFIX + public_key}
    for name, data in files.items():
        with open(os.path.join(workdir, name), "wb") as out:
            out.write(data)
    path = lambda name: os.path.join(workdir, name)
    return subprocess.run(["openssl", "pkeyutl", "-verify", "-pubin", "-keyform", "DER",
                           "-inkey", path("key.der"), "-rawin", "-in", path("signed.bin"),
                           "-sigfile", path("signature.bin")]).returncode


def open_sealed(data_key, sealed):
    return AESGCM(data_key).decrypt(sealed[:12], sealed[12:], None)


def open_envelope(bundle, private_key, fingerprint):
    with zipfile.ZipFile(bundle) as archive:
        envelope = json.loads(archive.read("envelope.json"))
        sender = envelope["sender"]
        wrapped = next(key["encryptedKey"] for key in envelope["encryption"]["recipientKeys"]
                       if key["fingerprint"] == fingerprint)
        secret = X25519PrivateKey.from_private_bytes(base64.b64decode(private_key)).exchange(
            X25519PublicKey.from_public_bytes(base64.b64decode(sender["publicExchangeKey"])))
        data_key = open_sealed(secret, base64.b64decode(wrapped, validate=True))
        manifest = json.loads(open_sealed(data_key, archive.read("manifest.enc")))
        Ed25519PublicKey.from_public_bytes(base64.b64decode(sender["publicKey"])).verify(
            base64.b64decode(envelope["signature"]), canonical(manifest))
        entries = {}
        for take in manifest["recordings"]:
            plain = open_sealed(data_key, archive.read(take["filename"]))
            if hashlib.sha256(plain).hexdigest() != take["checksum"]:
                raise SystemExit("checksum mismatch for " + take["id"])
            entries[take["filename"]] = len(plain)
    print(json.dumps({"project": manifest["project"]["name"], "entries": entries}))
    return 0


if __name__ == "__main__":
    command, *arguments = sys.argv[1:]
    sys.exit({"verify-signature": verify_signature, "open-envelope": open_envelope}[command](
        *arguments))
