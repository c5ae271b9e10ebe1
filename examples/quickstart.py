"""A first look at pelk: account names."""

import pelk

print(f"pelk {pelk.__version__}")

name = pelk.Name("eosio.token")
print(name)                 # eosio.token
print(repr(name))           # <pelk.Name: eosio.token>
print(bytes(name).hex())    # the 64-bit value, little-endian: 00a6823403ea3055

# A text that is not the exact form of a name is refused.
try:
    pelk.Name("Alice")
except ValueError as error:
    print(f"ValueError: {error}")
