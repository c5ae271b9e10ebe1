"""Canonical secp256k1 signing of a 32-byte digest in plain Python, slow and
independent of pelk: RFC 6979 nonces (HMAC-SHA256), low s, and a retry with
a counter in 32 bytes of extra nonce data until r and s are canonical. It
gives the 65 signature bytes a transaction's signature must hold."""

import hashlib
import hmac

P = 2**256 - 2**32 - 977
N = 0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141
G = (0x79BE667EF9DCBBAC55A06295CE870B07029BFCDB2DCE28D959F2815B16F81798,
     0x483ADA7726A3C4655DA4FBFC0E1108A8FD17B448A68554199C47D08FFB10D4B8)
BASE58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def add(a, b):
    if a is None:
        return b
    if b is None:
        return a
    if a[0] == b[0] and (a[1] + b[1]) % P == 0:
        return None
    if a == b:
        slope = 3 * a[0] * a[0] * pow(2 * a[1], -1, P)
    else:
        slope = (b[1] - a[1]) * pow(b[0] - a[0], -1, P)
    x = (slope * slope - a[0] - b[0]) % P
    return x, (slope * (a[0] - x) - a[1]) % P


def multiply(k, point):
    result = None
    while k:
        if k & 1:
            result = add(result, point)
        point = add(point, point)
        k >>= 1
    return result


def nonces(secret, digest, extra):
    """The candidate nonces of RFC 6979 for secret and digest (taken mod N),
    with extra appended to the seed."""
    def mac(key, data):
        return hmac.new(key, data, hashlib.sha256).digest()

    message = (int.from_bytes(digest, "big") % N).to_bytes(32, "big")
    v, k = b"\x01" * 32, b"\x00" * 32
    k = mac(k, v + b"\x00" + secret + message + extra)
    v = mac(k, v)
    k = mac(k, v + b"\x01" + secret + message + extra)
    v = mac(k, v)
    while True:
        v = mac(k, v)
        candidate = int.from_bytes(v, "big")
        if 1 <= candidate < N:
            yield candidate
        k = mac(k, v + b"\x00")
        v = mac(k, v)


def sign_once(secret, digest, extra):
    d, z = int.from_bytes(secret, "big"), int.from_bytes(digest, "big") % N
    for k in nonces(secret, digest, extra):
        point = multiply(k, G)
        r = point[0] % N
        s = pow(k, -1, N) * (z + r * d) % N
        if r == 0 or s == 0:
            continue
        recovery = (point[1] & 1) | (2 if point[0] >= N else 0)
        if s > N // 2:
            s, recovery = N - s, recovery ^ 1
        return recovery, r.to_bytes(32, "big"), s.to_bytes(32, "big")


def canonical(r, s):
    return r[0] < 0x80 and not (r[0] == 0 and r[1] < 0x80) and s[0] < 0x80 and not (s[0] == 0 and s[1] < 0x80)


def sign(secret, digest):
    """(65 signature bytes, the number of retries it took)."""
    counter = 0
    while True:
        extra = counter.to_bytes(8, "little") + bytes(24) if counter else b""
        recovery, r, s = sign_once(secret, digest, extra)
        if canonical(r, s):
            return bytes([recovery + 31]) + r + s, counter
        counter += 1


def base58_decode(text):
    number = 0
    for c in text:
        number = number * 58 + BASE58.index(c)
    data = number.to_bytes((number.bit_length() + 7) // 8, "big")
    return bytes(len(text) - len(text.lstrip("1"))) + data


def signature_bytes(text):
    """The 65 data bytes of a "SIG_K1_" text (its checksum dropped)."""
    assert text.startswith("SIG_K1_")
    return base58_decode(text[len("SIG_K1_"):])[:65]
